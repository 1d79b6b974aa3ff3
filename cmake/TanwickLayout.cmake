# Where an installation puts the runtime's files (GNUInstallDirs: bin/, lib/ or
# lib/<multiarch>/, share/), relative to its prefix. The program finds its web-process
# extension from its own folder through the same relative paths (platform/gtk/program_layout.hpp),
# so an installation works under any prefix, and so does a portable archive laid out alike.
include(GNUInstallDirs)
set(TANWICK_INSTALLED_PROGRAM_FOLDER ${CMAKE_INSTALL_BINDIR})
set(TANWICK_INSTALLED_WEB_EXTENSIONS_FOLDER ${CMAKE_INSTALL_LIBDIR}/tanwick/web-extensions)
# Plug-in modules that packages install for every application (app/plugin_modules.hpp).
set(TANWICK_INSTALLED_PLUGINS_FOLDER ${CMAKE_INSTALL_LIBDIR}/tanwick/plugins)
set(TANWICK_INSTALLED_DATA_FOLDER ${CMAKE_INSTALL_DATADIR}/tanwick)
