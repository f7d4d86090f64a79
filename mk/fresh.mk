# make check-fresh-clone: the README's ./dev test run in a fresh clone of the last
# commit on a fresh minimal Debian, as a newcomer runs it (scripts/check-fresh-clone.sh;
# needs root and a Debian mirror). CI runs it.
.PHONY: check-fresh-clone

check-fresh-clone:
	scripts/check-fresh-clone.sh
