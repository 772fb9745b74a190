# Writes OUT, the page's list of the example scenes: a JSON array of
# {"name": "glass.scn", "shows": "..."} in name order, where "shows" is the
# first line of the scene after its "Name:" (as the gallery says it).
#   cmake -DSCENES=DIR -DOUT=FILE -P scene_list.cmake
file(GLOB scenes RELATIVE ${SCENES} ${SCENES}/*.scn)
list(SORT scenes)
set(json "[]")
set(i 0)
foreach(scene IN LISTS scenes)
  file(STRINGS ${SCENES}/${scene} first LIMIT_COUNT 1)
  string(REGEX REPLACE "^[^:]*: *" "" shows "${first}")
  string(STRIP "${shows}" shows)
  string(JSON json SET "${json}" ${i} "{}")
  string(JSON json SET "${json}" ${i} name "\"${scene}\"")
  # Backslashes and quotes escaped, the line goes in as a JSON string.
  set(escaped "${shows}")
  string(REPLACE "\\" "\\\\" escaped "${escaped}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  string(JSON json SET "${json}" ${i} shows "\"${escaped}\"")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUT} "${json}\n")
