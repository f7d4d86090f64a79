# The README's animation, played headless from the showcase demo:
#   make gif              docs/brombel.gif from demos/showcase.demo
#   make screenshot       docs/screenshot.png: frame 350 of the showcase at 4:3, every
#                         pixel of the game a whole block of 5 x 6 (1600 x 1200)
#   make showcase-demo    demos/showcase.demo again, from scripts/make-showcase-demo.py
.PHONY: gif screenshot showcase-demo

gif: build
	./$(BUILD_DIR)/hosts/brombel --headless --play demos/showcase.demo --gif docs/brombel.gif
	@ls -l docs/brombel.gif

screenshot: build
	./$(BUILD_DIR)/hosts/brombel --headless --play demos/showcase.demo --frames 350 \
	  --screenshot $(BUILD_DIR)/screenshot-320x200.png
	convert $(BUILD_DIR)/screenshot-320x200.png -filter point -resize 1600x1200! \
	  PNG8:docs/screenshot.png
	@ls -l docs/screenshot.png

showcase-demo:
	python3 scripts/make-showcase-demo.py > demos/showcase.demo.tmp
	mv demos/showcase.demo.tmp demos/showcase.demo
