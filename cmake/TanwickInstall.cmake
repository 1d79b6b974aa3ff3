# The runtime installs like any Linux program: `cmake --install BUILD [--prefix P]` puts
#   P/bin/tanwick                                    the program
#   P/lib[/<multiarch>]/tanwick/web-extensions/      its web-process extension, which the
#                                                    program finds from its own folder
#   P/share/tanwick/js/tanwick.js                    the page library for bundles
#   P/share/tanwick/js/tanwick.tgz, templates/       what tanwick create makes bundles of
#                                                    (app/CMakeLists.txt)
#   P/share/tanwick/examples/demo/                   the demo bundle, ready to run
#   P/share/man/man1/tanwick.1.gz                    the manual page
#   P/include/tanwick/, P/lib[/<multiarch>]/pkgconfig/tanwick-plugin*.pc,
#   P/lib[/<multiarch>]/cmake/Tanwick/, libtanwick-plugin-testing.a
#                                                    the plug-in kit (kit/CMakeLists.txt)
#   P/lib[/<multiarch>]/tanwick/plugins/             where packages put plug-in modules
# and the `deb` target (`make deb`) packs the same as BUILD/tanwick_<version>_<arch>.deb,
# its dependencies computed from the libraries the program and the extension link.
if(NOT TANWICK_WITH_GTK)
  return()
endif()

install(TARGETS tanwick RUNTIME DESTINATION ${TANWICK_INSTALLED_PROGRAM_FOLDER})
install(TARGETS tanwick-web-extension LIBRARY DESTINATION ${TANWICK_INSTALLED_WEB_EXTENSIONS_FOLDER})
install(FILES ${CMAKE_SOURCE_DIR}/js/tanwick.js DESTINATION ${TANWICK_INSTALLED_DATA_FOLDER}/js)
# The demo as the build assembles it, the page library in its www/.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bundles/demo/ DESTINATION ${TANWICK_INSTALLED_DATA_FOLDER}/examples/demo)

# What Debian asks of every package: the copyright, a changelog and a manual page, the
# last two compressed the reproducible way.
set(TANWICK_DEBIAN_DOCS ${CMAKE_INSTALL_DATADIR}/doc/tanwick)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/packaging/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/tanwick.1 ${CMAKE_BINARY_DIR}/packaging/tanwick.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/tanwick.1.gz
                   COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/packaging/tanwick.1
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/tanwick.1 VERBATIM)
add_custom_target(tanwick_debian_changelog ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/tanwick.1.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${TANWICK_DEBIAN_DOCS})
install(FILES ${CMAKE_BINARY_DIR}/packaging/tanwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME tanwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tanwick developers <developers@tanwick.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runtime for hybrid applications on GTK 4 and WebKitGTK")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tanwick runs the web part of a hybrid application (its www folder) in one\n\
web view and lets the page call native services (files, notifications,\n\
audio, storage, dialogs, device) through a command bridge.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked, so no library tells of them: the media service's
# GStreamer elements, the recorder screen's pictures and the loader of SVG icons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, adwaita-icon-theme, librsvg2-common")
set(CPACK_GENERATOR DEB)
include(CPack)

add_custom_target(deb
                  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} USES_TERMINAL VERBATIM)
add_dependencies(deb tanwick tanwick-web-extension demo_bundle tanwick_debian_changelog)
if(TARGET tanwick_page_package)
  add_dependencies(deb tanwick_page_package)
endif()
