# cmake -DBUILD_DIR=build -DSCRATCH=folder -DLOGO=rawfiler/brombel.raw
#       [-DREADELF=readelf] -P check_install.cmake
# Installs the build into SCRATCH/prefix, checks that every file is where a desktop
# and a packager look for it (and, given READELF, that the program lost its symbols and
# the compiler's .comment), then runs the installed program from an empty folder and
# checks that it drew the logo it found beside itself.
cmake_policy(VERSION 3.25)
set(prefix ${SCRATCH}/prefix)
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install: exit status ${status}")
endif()

set(wanted
  bin/brombel
  share/applications/brombel.desktop
  share/metainfo/io.github.brombel.Brombel.metainfo.xml
  share/man/man6/brombel.6.gz
  share/brombel/rawfiler/brombel.raw
  share/doc/brombel/README.md
  share/doc/brombel/LICENSE
  share/doc/brombel/CHANGELOG.md)
foreach(size 16 32 48 64 128 256)
  list(APPEND wanted share/icons/hicolor/${size}x${size}/apps/brombel.png)
endforeach()
set(faults "")
foreach(file IN LISTS wanted)
  if(NOT EXISTS ${prefix}/${file})
    string(APPEND faults "\n  ${file} is not installed")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "in ${prefix}:${faults}")
endif()
if(READELF)
  execute_process(COMMAND ${READELF} --section-headers ${prefix}/bin/brombel
                  OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf ${prefix}/bin/brombel: exit status ${status}")
  endif()
  foreach(section .symtab .comment)
    if(sections MATCHES " \\${section} ")
      message(FATAL_ERROR "the installed program keeps its ${section} section")
    endif()
  endforeach()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${LOGO}
                        ${prefix}/share/brombel/rawfiler/brombel.raw RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed logo is not ${LOGO}")
endif()

# A logo no other copy has (every pixel colour 1), so that only the installed one can
# have drawn it: not one in the source tree, nor one installed for the build's prefix.
string(ASCII 32 11 size_bytes)
string(ASCII 1 blue)
string(REPEAT "${blue}" 352 pixels)
file(WRITE ${prefix}/share/brombel/rawfiler/brombel.raw "${size_bytes}${pixels}")

set(empty ${SCRATCH}/empty)
file(MAKE_DIRECTORY ${empty})
execute_process(COMMAND ${prefix}/bin/brombel --headless --frames 10 --dump x.bin
                WORKING_DIRECTORY ${empty} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed brombel: exit status ${status}: ${errors}")
endif()
string(REPEAT "01" 32 blue_row)
foreach(row RANGE 10)
  math(EXPR offset "${row} * 320")
  file(READ ${empty}/x.bin drawn OFFSET ${offset} LIMIT 32 HEX)
  if(NOT drawn STREQUAL blue_row)
    message(FATAL_ERROR "row ${row} of the picture starts ${drawn}, not the installed logo")
  endif()
endforeach()
