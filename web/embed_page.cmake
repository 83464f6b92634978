# Writes PAGE: the TEMPLATE with its @STYLE@, @SCRIPT@, @MODULE@, @DEMO@,
# @VERSION@, @EXPAT@ and @ZLIB@ put in from the files STYLE, SCRIPTS (a
# list, joined in its order), MODULE and DEMO (base64) and the values
# VERSION, EXPAT and ZLIB (the libraries' revisions).

cmake_minimum_required(VERSION 3.25)

file(READ ${STYLE} style)
set(script "")
foreach(part IN LISTS SCRIPTS)
  file(READ ${part} text)
  string(APPEND script "${text}")
endforeach()
file(READ ${MODULE} module)
file(READ ${DEMO} demo)
file(READ ${TEMPLATE} page)
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@MODULE@" "${module}" page "${page}")
string(REPLACE "@DEMO@" "${demo}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@EXPAT@" "${EXPAT}" page "${page}")
string(REPLACE "@ZLIB@" "${ZLIB}" page "${page}")
file(WRITE ${PAGE} "${page}")
