# What makes the Unity package and what checks it: the kind of a library
# file, the kind each plugin place needs, and the check of a finished
# tarball (layout, package.json, assembly definition, every .meta file and
# the platforms each plugin's .meta enables).

# "PE i386", "PE x86-64", "ELF x86-64", or a description of what else the
# file is.
function(library_kind file variable)
  file(READ ${file} head LIMIT 4096 HEX)
  string(LENGTH "${head}" length)
  set(kind "neither a PE nor an ELF file")
  if(head MATCHES "^7f454c46")
    string(SUBSTRING "${head}" 8 2 class)
    string(SUBSTRING "${head}" 36 4 machine)
    set(kind "ELF class ${class} machine ${machine}")
    if(class STREQUAL "02" AND machine STREQUAL "3e00")
      set(kind "ELF x86-64")
    endif()
  elseif(head MATCHES "^4d5a" AND length GREATER 128)
    # e_lfanew, little-endian, at 0x3C: where "PE\0\0" and the machine are.
    string(SUBSTRING "${head}" 120 8 offset)
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" offset "${offset}")
    math(EXPR at "0x${offset} * 2")
    math(EXPR needed "${at} + 12")
    if(needed LESS_EQUAL length)
      string(SUBSTRING "${head}" ${at} 12 signature)
      set(kind "a PE file of machine ${signature}")
      if(signature STREQUAL "504500004c01")
        set(kind "PE i386")
      elseif(signature STREQUAL "504500006486")
        set(kind "PE x86-64")
      endif()
    endif()
  endif()
  set(${variable} "${kind}" PARENT_SCOPE)
endfunction()

# The kind of library that a place under Runtime/Plugins needs.
function(plugin_kind place variable)
  if(place MATCHES "^x86/")
    set(${variable} "PE i386" PARENT_SCOPE)
  elseif(place MATCHES "^x86_64/")
    set(${variable} "PE x86-64" PARENT_SCOPE)
  else()
    set(${variable} "ELF x86-64" PARENT_SCOPE)
  endif()
endfunction()

# Reads a .meta file (the YAML subset Unity writes: "key: value" lines,
# nested by indentation, "- " for the items of a list) into a list of
# "path=value" entries such as
# "PluginImporter/platformData/4/first/Standalone=Win". Stops on a line it
# cannot read.
function(read_meta file variable)
  file(STRINGS ${file} lines)
  set(entries "")
  # The open keys: their columns and their names (a list item's number
  # stands one column right of its dash).
  set(columns "")
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^( *)(- )?([A-Za-z0-9_ ]*):( (.*))?$")
      message(FATAL_ERROR "${file}: not a line of a .meta file: ${line}")
    endif()
    string(LENGTH "${CMAKE_MATCH_1}" indent)
    set(item "${CMAKE_MATCH_2}")
    set(key "${CMAKE_MATCH_3}")
    set(value "${CMAKE_MATCH_5}")
    set(column ${indent})
    set(number 0)
    if(item)
      math(EXPR column "${indent} + 2")
      math(EXPR item_column "${indent} + 1")
    endif()
    list(LENGTH columns depth)
    while(depth GREATER 0)
      list(GET columns -1 top)
      if(item AND top LESS_EQUAL indent)
        break()
      elseif(NOT item AND top LESS column)
        break()
      endif()
      if(item AND top EQUAL item_column)
        list(GET names -1 number)
        math(EXPR number "${number} + 1")
      endif()
      list(POP_BACK columns)
      list(POP_BACK names)
      math(EXPR depth "${depth} - 1")
    endwhile()
    if(item)
      list(APPEND columns ${item_column})
      list(APPEND names ${number})
    endif()
    list(APPEND columns ${column})
    list(APPEND names "${key}")
    string(REPLACE ";" "/" path "${names}")
    list(APPEND entries "${path}=${value}")
  endforeach()
  set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

# The value at path of a read .meta file; "<none>" when it has none.
function(meta_value entries path variable)
  set(found "<none>")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^([^=]*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL path)
      set(found "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# The platforms a plugin's .meta enables, as "Editor:<OS>:<CPU>" and
# "<player>:<CPU>" entries.
function(enabled_platforms entries variable)
  set(enabled "")
  foreach(index RANGE 0 20)
    set(item PluginImporter/platformData/${index})
    meta_value("${entries}" ${item}/second/enabled on)
    if(on STREQUAL "<none>")
      break()
    endif()
    if(NOT on STREQUAL "1")
      continue()
    endif()
    meta_value("${entries}" ${item}/second/settings/CPU cpu)
    meta_value("${entries}" ${item}/first/Editor editor)
    meta_value("${entries}" ${item}/first/Standalone player)
    if(NOT editor STREQUAL "<none>")
      meta_value("${entries}" ${item}/second/settings/OS os)
      list(APPEND enabled "Editor:${os}:${cpu}")
    elseif(NOT player STREQUAL "<none>")
      list(APPEND enabled "${player}:${cpu}")
    else()
      list(APPEND enabled "any platform")
    endif()
  endforeach()
  list(SORT enabled)
  set(${variable} "${enabled}" PARENT_SCOPE)
endfunction()

# Checks a Unity package tarball, unpacking it into work. source: the
# project (its C# binding must be the package's); version: the package's.
function(check_unity_package tarball work source version)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${tarball}
    WORKING_DIRECTORY ${work} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${tarball} does not unpack")
  endif()
  set(root ${work}/package)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${work} ${work}/*)
  list(SORT files)
  set(expected
    package package/Runtime package/Runtime.meta
    package/Runtime/Plugins package/Runtime/Plugins.meta
    package/Runtime/Plugins/Linux package/Runtime/Plugins/Linux.meta
    package/Runtime/Plugins/Linux/x86_64
    package/Runtime/Plugins/Linux/x86_64.meta
    package/Runtime/Plugins/Linux/x86_64/libruvoreviv.so
    package/Runtime/Plugins/Linux/x86_64/libruvoreviv.so.meta
    package/Runtime/Plugins/x86 package/Runtime/Plugins/x86.meta
    package/Runtime/Plugins/x86/RUvoreViv.dll
    package/Runtime/Plugins/x86/RUvoreViv.dll.meta
    package/Runtime/Plugins/x86_64 package/Runtime/Plugins/x86_64.meta
    package/Runtime/Plugins/x86_64/RUvoreViv.dll
    package/Runtime/Plugins/x86_64/RUvoreViv.dll.meta
    package/Runtime/RUvoreViv.Runtime.asmdef
    package/Runtime/RUvoreViv.Runtime.asmdef.meta
    package/Runtime/RUvoreViv.cs package/Runtime/RUvoreViv.cs.meta
    package/Samples~ package/Samples~/HighScores
    package/Samples~/HighScores/HighScoresSample.cs
    package/Documentation~ package/Documentation~/RUvoreViv.md
    package/README.md package/README.md.meta
    package/LICENSE.md package/LICENSE.md.meta
    package/CHANGELOG.md package/CHANGELOG.md.meta
    package/package.json package/package.json.meta)
  list(SORT expected)
  if(NOT files STREQUAL expected)
    string(REPLACE ";" "\n  " files "${files}")
    message(FATAL_ERROR "${tarball} holds:\n  ${files}")
  endif()

  file(READ ${root}/package.json manifest)
  string(JSON name GET "${manifest}" name)
  string(JSON package_version GET "${manifest}" version)
  string(JSON unity GET "${manifest}" unity)
  string(JSON sample GET "${manifest}" samples 0 path)
  string(JSON author ERROR_VARIABLE no_author GET "${manifest}" author name)
  string(JSON license ERROR_VARIABLE no_license GET "${manifest}" license)
  if(NOT name MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+$" OR
     NOT package_version STREQUAL version OR NOT unity MATCHES "^[0-9]+\\.[0-9]+$" OR
     NOT IS_DIRECTORY ${root}/${sample} OR no_author OR author STREQUAL "" OR
     NOT license STREQUAL "Zlib")
    message(FATAL_ERROR "package.json: name ${name}, version ${package_version} "
                        "(the library's ${version}), unity ${unity}, sample ${sample}, "
                        "author ${author}, license ${license}")
  endif()
  file(READ ${root}/LICENSE.md packaged_license)
  file(READ ${source}/LICENSE license_text)
  if(NOT packaged_license STREQUAL license_text)
    message(FATAL_ERROR "LICENSE.md is not the project's LICENSE")
  endif()

  # Mono probes DllImport("ruvoreviv") as a file in the calling assembly's
  # folder first, and Unity refuses a plugin named as an assembly
  # definition: no managed assembly may take a plugin's file name.
  file(READ ${root}/Runtime/RUvoreViv.Runtime.asmdef definition)
  string(JSON assembly GET "${definition}" name)
  string(JSON unsafe GET "${definition}" allowUnsafeCode)
  string(JSON no_engine GET "${definition}" noEngineReferences)
  string(TOLOWER "${assembly}.dll" assembly_file)
  file(GLOB plugins RELATIVE ${root}/Runtime/Plugins ${root}/Runtime/Plugins/*/RUvoreViv.dll
       ${root}/Runtime/Plugins/*/*/*.so)
  foreach(plugin IN LISTS plugins)
    get_filename_component(plugin_file ${plugin} NAME)
    string(TOLOWER "${plugin_file}" plugin_file)
    if(assembly_file STREQUAL plugin_file OR assembly_file STREQUAL "ruvoreviv.dll")
      message(FATAL_ERROR "the assembly ${assembly} takes the file name of Plugins/${plugin}")
    endif()
  endforeach()
  # The binding ends a table left open at each Play through UnityEngine.
  if(unsafe OR no_engine)
    message(FATAL_ERROR "RUvoreViv.Runtime.asmdef: ${definition}")
  endif()
  file(READ ${root}/Runtime/RUvoreViv.cs packaged)
  file(READ ${source}/bindings/csharp/RUvoreViv.cs binding)
  if(NOT packaged STREQUAL binding)
    message(FATAL_ERROR "Runtime/RUvoreViv.cs is not bindings/csharp/RUvoreViv.cs")
  endif()

  # Every asset and folder has a .meta of its own, with a GUID no other has.
  set(guids "")
  foreach(file IN LISTS files)
    if(file MATCHES "\\.meta$" OR file STREQUAL "package" OR file MATCHES "~")
      continue()
    endif()
    if(NOT EXISTS ${work}/${file}.meta)
      message(FATAL_ERROR "${file} has no .meta file")
    endif()
    read_meta(${work}/${file}.meta entries)
    meta_value("${entries}" fileFormatVersion format)
    meta_value("${entries}" guid guid)
    if(NOT format STREQUAL "2" OR NOT guid MATCHES "^[0-9a-f]+$")
      message(FATAL_ERROR "${file}.meta: format ${format}, guid ${guid}")
    endif()
    string(LENGTH "${guid}" length)
    if(NOT length EQUAL 32 OR guid IN_LIST guids)
      message(FATAL_ERROR "${file}.meta: guid ${guid} is not 32 digits, or not its own")
    endif()
    list(APPEND guids ${guid})
  endforeach()

  # Each library where its players and the Editor of its system take it.
  set(places x86/RUvoreViv.dll x86_64/RUvoreViv.dll
      Linux/x86_64/libruvoreviv.so)
  set(platforms "Win:x86" "Editor:Windows:x86_64|Win64:x86_64"
      "Editor:Linux:x86_64|Linux64:x86_64")
  foreach(place wants IN ZIP_LISTS places platforms)
    string(REPLACE "|" ";" wants "${wants}")
    list(SORT wants)
    set(file ${root}/Runtime/Plugins/${place})
    read_meta(${file}.meta entries)
    enabled_platforms("${entries}" enabled)
    if(NOT enabled STREQUAL wants)
      message(FATAL_ERROR "Runtime/Plugins/${place}.meta enables [${enabled}], "
                          "not [${wants}]")
    endif()
    library_kind(${file} kind)
    plugin_kind(${place} expected)
    if(NOT kind STREQUAL expected)
      message(FATAL_ERROR "Runtime/Plugins/${place} is ${kind}, not ${expected}")
    endif()
  endforeach()
endfunction()
