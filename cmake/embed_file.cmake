# quorin_embed_file(TARGET SYMBOL FILE): compiles the bytes of FILE into
# TARGET as `extern const char SYMBOL[]` with `SYMBOL_size`, rebuilt when the
# file changes. The data file stays the one source of truth.
function(quorin_embed_file target symbol file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cc)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_file_script.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed_file_script.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()
