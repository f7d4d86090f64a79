# The README's animation, played headless from the showcase demo:
#   make gif              docs/brombel.gif from demos/showcase.demo
#   make showcase-demo    demos/showcase.demo again, from scripts/make-showcase-demo.py
.PHONY: gif showcase-demo

gif: build
	./$(BUILD_DIR)/hosts/brombel --headless --play demos/showcase.demo --gif docs/brombel.gif
	@ls -l docs/brombel.gif

showcase-demo:
	python3 scripts/make-showcase-demo.py > demos/showcase.demo.tmp
	mv demos/showcase.demo.tmp demos/showcase.demo
