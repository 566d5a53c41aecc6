# cmake -DIN=gauge_kit.gau -DOUT=kit_template.cpp -P EmbedKit.cmake
#
# The kit template's bytes as a C++ array, so that each host carries the
# template it makes gauges from and new-gauge needs no file beside it.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.new "// Made from ${IN} by cmake/EmbedKit.cmake.\n#include \"panel/make/kit_template.h\"\n\n"
     "namespace panel::gaugekit {\nconst uint8_t kKitTemplate[] = {\n${bytes}};\n"
     "const size_t kKitTemplateLength = ${length};\n}  // namespace panel::gaugekit\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
