# `make package` (cpack -G DEB in the build tree): a Debian package of
# everything `cmake --install` puts in place, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larderwick)
set(CPACK_PACKAGE_VENDOR "The Larderwick developers")
set(CPACK_PACKAGE_CONTACT "The Larderwick developers <developers@larderwick.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop recipe file for one person")
set(CPACK_PACKAGE_DESCRIPTION
  "Larderwick Recipe File keeps recipes as plain text files, one a recipe,
under eight dish types. Add a recipe, pick one from its dish type's list to
view, change and print it, or delete it. Started from the desktop menu it
keeps its recipes in ~/Recipes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# dpkg-shlibdeps finds the Qt and C++ libraries the binary links; the
# platform plugins and the fonts the windows are laid out for are loaded at
# run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
