# Read by ctest before the tests are listed (TEST_INCLUDE_FILES of tests/): every test's TIMEOUT
# is multiplied by ZTL_TEST_TIME_FACTOR, as the tests' own waits are (tests/support/TestTime.h),
# so that a factor set when ctest runs stretches both alike.
set(ztl_time_factor "$ENV{ZTL_TEST_TIME_FACTOR}")
if(ztl_time_factor MATCHES "^([0-9]+)(\\.([0-9]*))?$" AND ztl_time_factor GREATER 1)
  # math() counts in whole numbers: the factor in hundredths.
  string(SUBSTRING "${CMAKE_MATCH_3}00" 0 2 ztl_hundredths)
  math(EXPR ztl_time_factor_hundredths "${CMAKE_MATCH_1} * 100 + 1${ztl_hundredths} - 100")

  # ctest's own command, called with the TIMEOUT values stretched; every other argument is
  # passed on as it came (a value may hold semicolons).
  function(set_tests_properties)
    set(call "")
    set(next_is_timeout FALSE)
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
      set(arg "${ARGV${i}}")
      if(next_is_timeout AND arg MATCHES "^[0-9]+$")
        math(EXPR arg "(${arg} * ${ztl_time_factor_hundredths} + 99) / 100")
      endif()
      set(next_is_timeout FALSE)
      if(arg STREQUAL "TIMEOUT")
        set(next_is_timeout TRUE)
      endif()
      string(APPEND call " [==[${arg}]==]")
    endforeach()
    cmake_language(EVAL CODE "_set_tests_properties(${call})")
  endfunction()
endif()
