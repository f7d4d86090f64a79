# cmake -DGRAPH=link_graph.cmake -DROOT=library -DALLOWED=a,b [-DEXPECT_FOREIGN=regex]
#       -P check_links.cmake
# Follows ROOT's links through the project's libraries named in ALLOWED. Anything else
# on the way (a system library, an imported target, a path, a library of a layer above)
# is foreign and fails the check, naming the chain that reaches it. With EXPECT_FOREIGN
# the check is a control: it passes only when a foreign link matching it is found.
cmake_minimum_required(VERSION 3.25)
include(${GRAPH})
string(REPLACE "," ";" allowed "${ALLOWED}")

# What the compiler's own runtime may bring, spelled as CMake and the linker spell it.
set(standard_library stdc++ stdc++fs m pthread -pthread Threads::Threads atomic)

if(NOT ROOT IN_LIST project_libraries)
  message(FATAL_ERROR "${ROOT} is not a library of this project (have: ${project_libraries})")
endif()

set(queue ${ROOT})
set(seen ${ROOT})
set(chain_${ROOT} ${ROOT})
set(foreign "")
while(queue)
  list(POP_FRONT queue library)
  foreach(link IN LISTS LINK_LIBRARIES_${library} INTERFACE_LINK_LIBRARIES_${library})
    # CMake marks links added from another directory with ::@(id) ... ::@.
    if(link STREQUAL "" OR link MATCHES "^::@")
      continue()
    endif()
    if(link IN_LIST standard_library)
      continue()
    endif()
    if(link IN_LIST allowed AND link IN_LIST project_libraries)
      if(NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
        set(chain_${link} "${chain_${library}} -> ${link}")
      endif()
      continue()
    endif()
    if(link IN_LIST project_libraries)
      list(APPEND foreign "${chain_${library}} -> ${link} (a library outside ${ALLOWED})")
    else()
      list(APPEND foreign "${chain_${library}} -> ${link}")
    endif()
  endforeach()
endwhile()

list(REMOVE_DUPLICATES foreign)

if(DEFINED EXPECT_FOREIGN)
  foreach(found IN LISTS foreign)
    if(found MATCHES "${EXPECT_FOREIGN}")
      message(STATUS "found, as it should be: ${found}")
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "expected ${ROOT} to link something matching '${EXPECT_FOREIGN}'; "
                      "followed ${seen} and found only: ${foreign}")
endif()

if(foreign)
  list(JOIN foreign "\n  " listed)
  message(FATAL_ERROR "${ROOT} links outside its layers:\n  ${listed}")
endif()
message(STATUS "${ROOT} links only ${seen} and the standard library")
