# cmake -DSTORE=<folder> -P fresh_test_store.cmake: an empty settings store
# for the options tests (the wine prefix is made by wine on first use).
if(NOT STORE)
  message(FATAL_ERROR "STORE not given")
endif()
file(REMOVE_RECURSE ${STORE})
file(MAKE_DIRECTORY ${STORE}/config)
