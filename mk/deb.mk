# The Debian package, from CPack:
#   make deb         build/deb/brombel_VERSION_ARCH.deb: a release build with Debian's
#                    hardening flags that installs into /usr (the program in /usr/games,
#                    as Debian keeps games), its Depends worked out by dpkg-shlibdeps
#   make check-deb   installs that package on a fresh Debian (debootstrap) and plays it
#                    from an empty folder there; needs root and a Debian mirror
.PHONY: deb check-deb

DEB_DIR := build/deb

deb:
	@scripts/install-deps.sh deb
	cmake -S . -B $(DEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROMBEL_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
	  -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_DIR) -j $(JOBS)
	rm -f $(DEB_DIR)/*.deb
	cd $(DEB_DIR) && cpack -G DEB
	@ls -l $(DEB_DIR)/*.deb

check-deb: deb
	scripts/check-deb.sh $(DEB_DIR)/brombel_*.deb
