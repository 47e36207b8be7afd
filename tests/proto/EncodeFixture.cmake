# Encodes one text-form fixture into binary with protoc, the reference encoder.
# Arguments: PROTOC, PROTO_DIR, PROTO_FILE, MESSAGE, INPUT, OUTPUT.
execute_process(
  COMMAND ${PROTOC} --proto_path=${PROTO_DIR} --encode=${MESSAGE} ${PROTO_FILE}
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${OUTPUT}
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "protoc could not encode ${INPUT} as ${MESSAGE}: ${err}")
endif()
