# cmake -DPATTERN=REGEX -DWHAT=words -DFILES=x.cpp,y.h [-DEXPECT_FOUND=1] -P check_lines.cmake
# Fails when a line of one of FILES matches PATTERN (an X header included, Xlib's
# handler set), naming the file and the line. With EXPECT_FOUND the check is a control:
# it passes only when one does.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
if(NOT files OR NOT PATTERN)
  message(FATAL_ERROR "nothing to check: PATTERN='${PATTERN}' FILES='${FILES}'")
endif()

set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "${PATTERN}")
  foreach(line IN LISTS lines)
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()

if(EXPECT_FOUND)
  if(found)
    list(GET found 0 first)
    message(STATUS "found, as it should be: ${first}")
    return()
  endif()
  message(FATAL_ERROR "expected ${WHAT} in one of ${FILES}")
endif()
if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "${WHAT} where it does not belong:\n  ${listed}")
endif()
list(LENGTH files count)
message(STATUS "${WHAT}: none in ${count} files")
