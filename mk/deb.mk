# The Debian package, from CPack:
#   make deb         build/deb/brombel_VERSION_ARCH.deb: a release build with Debian's
#                    hardening flags that installs into /usr (the program in /usr/games,
#                    as Debian keeps games), its Depends worked out by dpkg-shlibdeps
#   make check-deb   installs that package on a fresh Debian (debootstrap) and plays it
#                    from an empty folder there; needs root and a Debian mirror
#   make check-deb-reproducible
#                    builds the package twice from nothing and checks that both are
#                    the same file
.PHONY: deb check-deb check-deb-reproducible

DEB_DIR := build/deb
# The package is built as Debian's own tools build a CMake project: with CMake's
# default generator (make), nothing more on the build machine. DEB_GENERATOR=Ninja works
# as well; its package differs only in the build ID, which the linker hashes over debug
# information that names each compiler's working folder, and Ninja's are others.
DEB_GENERATOR ?= Unix Makefiles
# The first of check-deb-reproducible's two packages.
DEB_FIRST_DIR := build/deb-first
# Every time in the package (its files' dates, the archives' own) is the last commit's,
# unless the caller set one: two builds of one commit are then the same file. Outside
# git, the CHANGELOG's date, which a release's tarball keeps.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y CHANGELOG.md)

deb: export SOURCE_DATE_EPOCH := $(SOURCE_DATE_EPOCH)

deb:
	@scripts/install-deps.sh deb
	cmake -S . -B $(DEB_DIR) -G "$(DEB_GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DBROMBEL_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
	  -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_DIR) -j $(JOBS)
	rm -f $(DEB_DIR)/*.deb
	cd $(DEB_DIR) && cpack -G DEB
	@ls -l $(DEB_DIR)/*.deb

check-deb: deb
	scripts/check-deb.sh $(DEB_DIR)/brombel_*.deb

# The two builds go through the whole of make deb, each from an empty build folder.
check-deb-reproducible:
	rm -rf $(DEB_DIR) $(DEB_FIRST_DIR)
	@$(MAKE) --no-print-directory deb
	mv $(DEB_DIR) $(DEB_FIRST_DIR)
	@$(MAKE) --no-print-directory deb
	@first=$$(cd $(DEB_FIRST_DIR) && sha256sum brombel_*.deb); \
	 second=$$(cd $(DEB_DIR) && sha256sum brombel_*.deb); \
	 echo "first:  $$first"; echo "second: $$second"; \
	 [ "$$first" = "$$second" ] || { echo "make check-deb-reproducible: the two packages differ" \
	   "(diffoscope $(DEB_FIRST_DIR)/brombel_*.deb $(DEB_DIR)/brombel_*.deb shows where)" >&2; exit 1; }
	rm -rf $(DEB_FIRST_DIR)
