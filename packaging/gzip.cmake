# cmake -DGZIP=gzip -DIN=file -DOUT=file.gz -P gzip.cmake: IN compressed into OUT with
# neither name nor time stamp in its header, so that the same input gives the same bytes.
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip failed on ${IN}: ${status}")
endif()
