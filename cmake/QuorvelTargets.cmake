# Warnings for our own targets; errors when QUORVEL_WERROR is on (CI turns it on).
function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(QUORVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Fails the configuration when a layer links something it must not use.
# Usage: quorvel_forbid_links(<target> <pattern>...), patterns are regular expressions.
function(quorvel_forbid_links target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    foreach(pattern IN LISTS ARGN)
      if(lib MATCHES "${pattern}")
        message(FATAL_ERROR "Layer ${target} must not link ${lib}")
      endif()
    endforeach()
  endforeach()
endfunction()

# One GoogleTest executable per test folder. Usage:
#   quorvel_add_test(<name> LABEL <label> SOURCES ... LIBS ...)
function(quorvel_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quorvel_test_support GTest::gmock GTest::gtest)
  quorvel_warnings(${name})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_LABEL STREQUAL "x11" OR T_LABEL STREQUAL "e2e")
    set(env "")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, so a new area needs no edit of its parent.
function(quorvel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
