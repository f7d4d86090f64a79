# cmake -DVERSION=X.Y.Z -DCHANGELOG=CHANGELOG.md -DMETAINFO=....metainfo.xml
#       -P check_release_notes.cmake
# Fails unless the newest release of the CHANGELOG (the first after Unreleased) and
# of the metainfo are VERSION, the one project() sets.
cmake_policy(VERSION 3.25)
file(READ ${CHANGELOG} changelog)
if(NOT changelog MATCHES "\n## \\[Unreleased\\]\n")
  message(FATAL_ERROR "${CHANGELOG}: no '## [Unreleased]' section")
endif()
string(REGEX MATCH "\n## \\[[0-9][^]]*\\] - [0-9-]+\n" newest "${changelog}")
string(REGEX REPLACE "^\n## \\[([^]]*)\\].*" "\\1" newest "${newest}")
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: the newest release is '${newest}', project() says ${VERSION}")
endif()

file(READ ${METAINFO} metainfo)
string(REGEX MATCH "<release version=\"[^\"]*\"" release "${metainfo}")
string(REGEX REPLACE ".*\"([^\"]*)\"" "\\1" release "${release}")
if(NOT release STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}: the newest release is '${release}', project() says ${VERSION}")
endif()
