# Checks the committed resources against what the program expects to load:
# the bitmap sizes and their 24-bit BMP layout, the single 128 x 128 32-bit
# icon image, and the sizes of the desktop PNG icons.
# Usage: cmake -DRES_DIR=<res dir> -P check_resource_formats.cmake

if(NOT DEFINED RES_DIR)
  message(FATAL_ERROR "RES_DIR is not set")
endif()

set(errors "")
macro(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    list(APPEND errors "${what}: ${actual}, expected ${expected}")
  endif()
endmacro()

# Unsigned integer of `size` bytes at `offset`; little-endian unless BIG is given.
function(read_uint file offset size out)
  file(READ "${file}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(LENGTH "${hex}" len)
  math(EXPR want "${size} * 2")
  if(NOT len EQUAL want)
    set(${out} "<past the end>" PARENT_SCOPE)
    return()
  endif()
  if(ARGN STREQUAL "BIG")
    set(value "${hex}")
  else()
    set(value "")
    math(EXPR last "${size} - 1")
    foreach(i RANGE 0 ${last})
      math(EXPR pos "${i} * 2")
      string(SUBSTRING "${hex}" ${pos} 2 byte)
      set(value "${byte}${value}")
    endforeach()
  endif()
  math(EXPR value "0x${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# id, width, height of every bitmap.
set(bitmaps
  130 34 22  131 34 22  132 34 22  133 16 16  134 1 19   135 34 22
  136 34 22  137 34 22  138 34 22  139 34 22  140 34 22  141 109 28
  142 109 28 143 13 13  144 13 13  145 13 13  146 13 13  147 64 64
  148 34 22  149 34 22  150 34 22  151 8 8)
list(LENGTH bitmaps n)
math(EXPR last "${n} - 1")
# Each also drawn for 1.5x and 2x displays: the sizes times 1.5 (halves up) and 2.
foreach(scale "2" "3;@1.5x" "4;@2x")
list(GET scale 0 halves)
set(suffix "")
if(NOT halves EQUAL 2)
  list(GET scale 1 suffix)
endif()
foreach(i RANGE 0 ${last} 3)
  math(EXPR iw "${i} + 1")
  math(EXPR ih "${i} + 2")
  list(GET bitmaps ${i} id)
  list(GET bitmaps ${iw} w)
  list(GET bitmaps ${ih} h)
  math(EXPR w "(${w} * ${halves} + 1) / 2")
  math(EXPR h "(${h} * ${halves} + 1) / 2")
  set(id "${id}${suffix}")
  set(f "${RES_DIR}/bitmaps/bmp${id}.bmp")
  if(NOT EXISTS "${f}")
    list(APPEND errors "bmp${id}.bmp is missing")
    continue()
  endif()
  file(SIZE "${f}" size)
  math(EXPR stride "(${w} * 3 + 3) / 4 * 4")
  math(EXPR image "${stride} * ${h}")
  math(EXPR total "54 + ${image}")
  file(READ "${f}" magic LIMIT 2 HEX)
  expect("bmp${id} magic" "${magic}" "424d")
  expect("bmp${id} file size" "${size}" "${total}")
  foreach(field
      "2 4 size field;${total}" "10 4 pixel offset;54" "14 4 header size;40"
      "18 4 width;${w}" "22 4 height;${h}" "26 2 planes;1" "28 2 bits per pixel;24"
      "30 4 compression;0" "34 4 image size;${image}"
      "38 4 x resolution;2835" "42 4 y resolution;2835")
    list(GET field 0 where)
    list(GET field 1 expected)
    separate_arguments(where)
    list(GET where 0 offset)
    list(GET where 1 bytes)
    list(SUBLIST where 2 -1 name)
    list(JOIN name " " name)
    read_uint("${f}" ${offset} ${bytes} actual)
    expect("bmp${id} ${name}" "${actual}" "${expected}")
  endforeach()
endforeach()
endforeach()

# Normal and pressed images of every caption button are the same picture.
foreach(pair "131;132" "136;137" "139;140" "149;150")
  list(GET pair 0 a)
  list(GET pair 1 b)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
    "${RES_DIR}/bitmaps/bmp${a}.bmp" "${RES_DIR}/bitmaps/bmp${b}.bmp"
    RESULT_VARIABLE differs)
  expect("bmp${a} and bmp${b} differ" "${differs}" "0")
endforeach()

# The icon: one 128 x 128 image, 32 bits per pixel, with its AND mask.
set(ico "${RES_DIR}/zimbrel.ico")
if(EXISTS "${ico}")
  file(SIZE "${ico}" size)
  math(EXPR image "40 + 128 * 128 * 4 + 16 * 128")
  math(EXPR total "22 + ${image}")
  expect("icon file size" "${size}" "${total}")
  foreach(field
      "0 2;0" "2 2;1" "4 2;1" "6 1;128" "7 1;128" "10 2;1" "12 2;32"
      "14 4;${image}" "18 4;22" "22 4;40" "26 4;128" "30 4;256" "34 2;1"
      "36 2;32" "38 4;0")
    list(GET field 0 where)
    list(GET field 1 expected)
    separate_arguments(where)
    list(GET where 0 offset)
    list(GET where 1 bytes)
    read_uint("${ico}" ${offset} ${bytes} actual)
    expect("icon field at byte ${offset}" "${actual}" "${expected}")
  endforeach()
else()
  list(APPEND errors "zimbrel.ico is missing")
endif()

# The Windows program's icon: seven 32-bit images, 16 to 256 pixels (stored as 0).
set(ico "${RES_DIR}/windows/zimbrel.ico")
if(EXISTS "${ico}")
  read_uint("${ico}" 4 2 count)
  expect("Windows icon images" "${count}" "7")
  set(entry 6)
  foreach(n 16 20 24 32 48 64 0)
    read_uint("${ico}" ${entry} 1 width)
    math(EXPR bits_at "${entry} + 6")
    read_uint("${ico}" ${bits_at} 2 bits)
    expect("Windows icon image width at byte ${entry}" "${width}" "${n}")
    expect("Windows icon image bits at byte ${bits_at}" "${bits}" "32")
    math(EXPR entry "${entry} + 16")
  endforeach()
else()
  list(APPEND errors "windows/zimbrel.ico is missing")
endif()

# Desktop icons: RGBA PNGs of the size their folder names.
foreach(n 16 24 32 48 64 128 256)
  set(png "${RES_DIR}/icons/hicolor/${n}x${n}/apps/com.tolvo.Zimbrel.png")
  if(NOT EXISTS "${png}")
    list(APPEND errors "${n}x${n} PNG icon is missing")
    continue()
  endif()
  file(READ "${png}" signature LIMIT 8 HEX)
  expect("${n}x${n} PNG signature" "${signature}" "89504e470d0a1a0a")
  read_uint("${png}" 16 4 width BIG)
  read_uint("${png}" 20 4 height BIG)
  read_uint("${png}" 25 1 colour_type)
  expect("${n}x${n} PNG width" "${width}" "${n}")
  expect("${n}x${n} PNG height" "${height}" "${n}")
  expect("${n}x${n} PNG colour type (RGBA)" "${colour_type}" "6")
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "Resource format problems:\n  ${text}")
endif()
message(STATUS "bitmaps, icon and desktop icons have the expected formats")
