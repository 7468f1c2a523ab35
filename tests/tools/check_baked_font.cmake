execute_process(
  COMMAND ${BAKE} ${SOURCE}/tools/fonts/DejaVuSans-Bold.ttf 80 ${OUT} fonts/DejaVuSans-Bold
  RESULT_VARIABLE baked)
if(NOT baked EQUAL 0)
  message(FATAL_ERROR "bake_font failed")
endif()
# The shipped atlas is recompressed as tools/make_content.sh does it.
find_program(OPTIPNG optipng REQUIRED)
execute_process(COMMAND ${OPTIPNG} -quiet -o2 ${OUT}/fonts/DejaVuSans-Bold.png
  RESULT_VARIABLE shrunk)
if(NOT shrunk EQUAL 0)
  message(FATAL_ERROR "optipng failed on the baked atlas")
endif()
foreach(file fonts/DejaVuSans-Bold.png fonts/DejaVuSans-Bold.json)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${file}
    ${SOURCE}/content/${file} RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "content/${file} is not what tools/bake_font makes of "
      "tools/fonts/DejaVuSans-Bold.ttf; bake it again (see docs/content.md)")
  endif()
endforeach()
