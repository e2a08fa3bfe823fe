# peln_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [PG] [GUI])
# Builds one GoogleTest program and registers it with CTest. Window tests run on
# the offscreen platform. PG marks tests that also run against PostgreSQL when
# TEST_PG_URL is set (label "pg").
function(peln_add_test)
  cmake_parse_arguments(T "PG;GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    set(main peln_test_main_gui)
  else()
    set(main peln_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} peln_test_support ${main} GTest::gtest GTest::gmock)
  # The reading process of outside files, which the readers start.
  add_dependencies(${T_NAME} peln-lector)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen")
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_PG)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "pg")
  endif()
endfunction()
