# cmake -P plugin_template.cmake TEMPLATE_DIR OUTPUT: the files of the plug-in template as
# a C++ table (create_plugin_command.cpp), so the program carries its template wherever it is.
file(GLOB_RECURSE files RELATIVE ${TEMPLATE_DIR} ${TEMPLATE_DIR}/*)
# The folder's own formatting settings stay out of the plug-ins it makes.
list(REMOVE_ITEM files .clang-format)
list(SORT files)
set(text "// Made by app/plugin_template.cmake from app/plugin_template/.\n#include \"app/create_plugin_command.hpp\"\n\nconst std::vector<PluginTemplateFile>& pluginTemplateFiles() {\n  static const std::vector<PluginTemplateFile> files{\n")
foreach(file IN LISTS files)
  file(READ ${TEMPLATE_DIR}/${file} content)
  string(APPEND text "      {\"${file}\", R\"TWKTEMPLATE(${content})TWKTEMPLATE\"},\n")
endforeach()
string(APPEND text "  };\n  return files;\n}\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
