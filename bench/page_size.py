#!/usr/bin/env python3
"""The web page's size, as a row for bench/report.py, when the page has been built.

    bench/page_size.py SITE_DIR RESULTS_DIR

Writes RESULTS_DIR/page.rows.json: the page's files together (the page, the module,
the service worker, the manifest), in bytes, before any compression, against the
budget of make web-size. The page is not built
here (make web builds it); without it the row says "not built".
"""

import json
import os
import sys

BUDGET_BYTES = 104_999  # make web-size: under 105,000 bytes
# What a player's browser fetches to play (mk/web.mk's WEB_PAGE_FILES).
PAGE_FILES = ("index.html", "brombel.js", "brombel.wasm", "service-worker.js",
              "brombel.webmanifest")


def main():
    site, results = sys.argv[1], sys.argv[2]
    files = [os.path.join(site, name) for name in PAGE_FILES]
    row = {"key": "web.wasm_size", "name": "page: all its files (make web)", "unit": "bytes"}
    if all(os.path.isfile(f) for f in files):
        row.update(value=sum(os.path.getsize(f) for f in files), max=BUDGET_BYTES)
    else:
        row.update(value=None, note="not built")
    with open(os.path.join(results, "page.rows.json"), "w") as f:
        json.dump({"rows": [row]}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
