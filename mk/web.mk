# The web page: the game built with emscripten into a folder of static files.
#   make web         build build/web/site/ (index.html and its script's parts,
#                    brombel.js, brombel.wasm, the service worker, the web app
#                    manifest and its icons)
#   make web-size    the page's files against their budget
#   make web-serve   serve the page on http://127.0.0.1:$(WEB_PORT)/
#   make web-test    the page's browser tests, in Debian's Chromium (driven by Playwright)
#                    and then in its Firefox ESR (by puppeteer-core over WebDriver BiDi);
#                    WEB_TEST_BROWSERS=firefox for one of them
WEB_BUILD_DIR := build/web
WEB_SITE_DIR := $(WEB_BUILD_DIR)/site
WEB_NATIVE_DIR := build/web-native
WEB_PORT ?= 8000
# What a player's browser fetches to play, before any compression (the icons only
# when the page is installed).
WEB_PAGE_FILES := index.html $(notdir $(wildcard web/page_*.js)) brombel.js brombel.wasm \
  service-worker.js brombel.webmanifest
WEB_BUDGET_BYTES := 105000
WEB_TEST_BROWSERS ?= chromium firefox
# node --test's own report unless set (test-stress asks for tap, to name each failure).
WEB_TEST_REPORTER ?=

# The folders are those of the web and web-native presets, which also point NODE_PATH
# at /usr/share/nodejs: Debian's emscripten keeps the JavaScript modules it runs
# there, where a Node.js from elsewhere does not look.

.PHONY: web web-size web-serve web-test deps-web deps-web-test

deps-web:
	@scripts/install-deps.sh web

deps-web-test:
	@scripts/install-deps.sh web-test

# Configured every time, so that a logo file added to rawfiler/ is taken in.
web: deps-web
	cmake --preset web
	cmake --build --preset web -j $(JOBS)
	@$(MAKE) --no-print-directory web-size

web-size:
	@total=0; for file in $(WEB_PAGE_FILES); do \
	  test -f $(WEB_SITE_DIR)/$$file || { echo "no page built yet: make web" >&2; exit 1; }; \
	  bytes=$$(wc -c < $(WEB_SITE_DIR)/$$file); total=$$((total + bytes)); \
	  echo "  $$file $$bytes"; \
	done; \
	echo "web page: $$total bytes (budget $(WEB_BUDGET_BYTES))"; \
	test $$total -lt $(WEB_BUDGET_BYTES) || { echo "over the budget" >&2; exit 1; }

web-serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_SITE_DIR) $(WEB_PORT)

# The tests compare the page with the headless host, built here on its own.
# Playwright's driver and puppeteer-core want Node.js 20 or later (Debian 12's own is 18).
web-test: deps-web-test web
	@node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' || \
	  { echo "make web-test: the browser tests need Node.js 20 or later, this is $$(node --version)" >&2; \
	    exit 1; }
	cmake --preset web-native
	cmake --build --preset web-native -j $(JOBS)
	cd web/test && npm ci --no-audit --no-fund
	for browser in $(WEB_TEST_BROWSERS); do \
	  echo "web-test in $$browser"; \
	  (cd web/test && BROMBEL_BROWSER=$$browser BROMBEL_SITE_DIR=$(CURDIR)/$(WEB_SITE_DIR) \
	    BROMBEL_UNSTAMPED_DIR=$(CURDIR)/$(WEB_BUILD_DIR)/hosts/web/unstamped \
	    BROMBEL_NATIVE=$(CURDIR)/$(WEB_NATIVE_DIR)/hosts/brombel \
	    node --test --test-concurrency=1 $(WEB_TEST_REPORTER:%=--test-reporter=%) *.test.mjs) || exit 1; \
	done
