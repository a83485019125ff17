# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBENCH=<bench> [-DEMULATOR=<runner>] -P check-signature.cmake
# Fails unless bench at depth 5 counts the search's signature.
set(expected 267464)
execute_process(COMMAND ${EMULATOR} ${BENCH} 5 OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nNodes searched: ${expected}\n")
  message(FATAL_ERROR "${BENCH} does not search like the engine: bench 5 should count "
                      "${expected} nodes.\n${out}")
endif()
