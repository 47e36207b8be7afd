# cmake -DPROBE=<exe> -DKIND=<fault> -DREPORT=<regex> -P ExpectReport.cmake
# Passes when the probe fails with a sanitizer report matching REPORT.
execute_process(COMMAND ${PROBE} ${KIND} RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${KIND}: the probe exited 0, so this fault would pass a test\n${out}")
endif()
if(NOT out MATCHES "${REPORT}")
  message(FATAL_ERROR "${KIND}: exit status ${status} without a report matching '${REPORT}'\n${out}")
endif()
message(STATUS "${KIND}: status ${status}, reported")
