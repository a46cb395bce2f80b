# Runs the console program on a file of input lines and checks how it went:
#   cmake -DPROGRAM=<exe> -DINPUT=<file> [-DARGS=a;b] [-DEXPECT=<file>]
#         [-DPASS=<regex>] [-DFAIL=<regex>] -P run_console.cmake
# EXPECT is the exact standard output; PASS must and FAIL must not match the
# standard output and error together. The program must end with status 0.
execute_process(COMMAND ${PROGRAM} ${ARGS}
                INPUT_FILE ${INPUT}
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err
                RESULT_VARIABLE status
                TIMEOUT 600)
set(both "${out}${err}")
message("${out}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}; standard error:\n${err}")
endif()
if(DEFINED EXPECT)
  file(READ ${EXPECT} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "standard output differs from ${EXPECT}")
  endif()
endif()
if(DEFINED PASS AND NOT both MATCHES "${PASS}")
  message(FATAL_ERROR "no match for '${PASS}'; standard error:\n${err}")
endif()
if(DEFINED FAIL AND both MATCHES "${FAIL}")
  message(FATAL_ERROR "'${FAIL}' found; standard error:\n${err}")
endif()
