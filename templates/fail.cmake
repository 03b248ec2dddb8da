# cmake -DMESSAGE=<text> -P fail.cmake: stops a build step with a clear reason.
message(FATAL_ERROR "${MESSAGE}")
