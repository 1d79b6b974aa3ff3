// tanwick run DIR [--data-dir D] [--open URL]: runs an application bundle on the desktop.
#include "app/gtk_program.hpp"

int main(int argc, char** argv) { return tanwickGtkMain(argc, argv); }
