# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) in the staged package, before it is packed:
# the papers Debian wants of every package in its doc folder, made from ours.
#   copyright      in the machine-readable form, from LICENSE, which it stands in for:
#                  Debian wants a package's licence in that file alone
#   changelog.gz   in the form dpkg-parsechangelog reads, from CHANGELOG.md: each
#                  release an entry, each of its lines an item
cmake_policy(VERSION 3.25)
set(doc_dir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_BROMBEL_DOCDIR}")

# Text files as lists of lines, blank lines kept.
function(read_lines path out)
  file(READ "${path}" text)
  string(REPLACE ";" "\\;" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# copyright: the licence's text after its copyright line, each line indented by one
# space and each blank line a lone " ." as the format has it.
read_lines("${CPACK_RESOURCE_FILE_LICENSE}" licence)
set(copyright_line "")
set(licence_text "")
foreach(line IN LISTS licence)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright_line "${CMAKE_MATCH_1}")
  elseif(copyright_line AND line STREQUAL "")
    if(licence_text)
      string(APPEND licence_text " .\n")
    endif()
  elseif(copyright_line)
    string(APPEND licence_text " ${line}\n")
  endif()
endforeach()
if(NOT copyright_line OR NOT licence_text)
  message(FATAL_ERROR "${CPACK_RESOURCE_FILE_LICENSE}: no copyright line and licence text")
endif()
file(WRITE "${doc_dir}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${copyright_line}
License: Expat
${licence_text}")
file(REMOVE "${doc_dir}/LICENSE")

# changelog: Debian dates carry the weekday (Sakamoto's rule gives it, 0 = Sunday),
# and each entry must be later than the one below it: releases of one day are put a
# second apart, the older at midnight.
function(rfc2822_date iso second out)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" matched "${iso}")
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${m} - 1")
  list(GET offsets ${index} offset)
  set(year ${y})
  if(m LESS 3)
    math(EXPR year "${y} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${d}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day_name)
  list(GET months ${index} month_name)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  if(second LESS 10)
    set(second "0${second}")
  endif()
  set(${out} "${day_name}, ${d} ${month_name} ${y} 00:00:${second} +0000" PARENT_SCOPE)
endfunction()

read_lines("${CPACK_BROMBEL_CHANGELOG}" lines)
# The dates first, to count for each release the older ones of its day.
set(dates "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[[0-9][^]]*\\] - ([0-9-]+)$")
    list(APPEND dates ${CMAKE_MATCH_1})
  endif()
endforeach()
set(debian "")
set(entry_date "")
set(entry_number 0)
macro(end_entry)
  if(entry_date)
    list(SUBLIST dates ${entry_number} -1 older)
    list(FILTER older INCLUDE REGEX "^${entry_date}$")
    list(LENGTH older second)
    math(EXPR second "${second} - 1")
    rfc2822_date("${entry_date}" ${second} stamp)
    string(APPEND debian "\n -- ${CPACK_PACKAGE_CONTACT}  ${stamp}\n\n")
    math(EXPR entry_number "${entry_number} + 1")
  endif()
  set(entry_date "")
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[([0-9][^]]*)\\] - ([0-9-]+)$")
    end_entry()
    set(entry_date "${CMAKE_MATCH_2}")
    string(APPEND debian "${CPACK_PACKAGE_NAME} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
  elseif(line MATCHES "^## ")
    end_entry()
  elseif(NOT entry_date OR line STREQUAL "" OR line MATCHES "^### ")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND debian "    ${CMAKE_MATCH_1}\n")
  else()
    string(APPEND debian "  * ${line}\n")
  endif()
endforeach()
end_entry()
string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")
file(WRITE "${doc_dir}/changelog" "${debian}")
execute_process(COMMAND gzip -9nf "${doc_dir}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${doc_dir}/changelog: exit status ${status}")
endif()
