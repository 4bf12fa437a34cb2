# Reads src/rooms.txt, the table of the rooms of src/ and the rooms each
# stands on, for the build (each room's include path and links) and for the
# test of the #include edges alike.
#
# Sets QUILBRIX_ROOM_NAMES (in the table's order, each room after those it
# stands on), and for each room QUILBRIX_ROOM_ON_<room> (the rooms it stands
# on directly) and QUILBRIX_ROOM_BELOW_<room> (every room below it).
function(quilbrix_read_rooms table)
  file(STRINGS ${table} lines)
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^[ \t]*([a-z_0-9]+)[ \t]*:([a-z_0-9 \t]*)$")
      message(FATAL_ERROR "${table}: a line reads \"${line}\", not \"room: rooms it stands on\"")
    endif()
    set(room ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "[a-z_0-9]+" on "${CMAKE_MATCH_2}")
    set(below)
    foreach(lower IN LISTS on)
      if(NOT lower IN_LIST names)
        message(FATAL_ERROR "${table}: ${room} stands on ${lower}, which comes later or not at all")
      endif()
      list(APPEND below ${lower} ${QUILBRIX_ROOM_BELOW_${lower}})
    endforeach()
    list(REMOVE_DUPLICATES below)
    list(APPEND names ${room})
    set(QUILBRIX_ROOM_ON_${room} ${on})
    set(QUILBRIX_ROOM_BELOW_${room} ${below})
    set(QUILBRIX_ROOM_ON_${room} ${on} PARENT_SCOPE)
    set(QUILBRIX_ROOM_BELOW_${room} ${below} PARENT_SCOPE)
  endforeach()
  set(QUILBRIX_ROOM_NAMES ${names} PARENT_SCOPE)
endfunction()
