# brax_link_program(NAME): how a program of the suite is linked, for a quick start.
#
# Most of a start-up went into the dynamic loader: mapping libstdc++, libm and libgcc
# and relocating against them. Measured from launch to the main menu on the largest
# class (whole processes in a pseudo-terminal, harness cost left out), the choices
# came to about: dynamic 2.9 ms, the C++ runtime linked in (-static-libstdc++
# -static-libgcc) 2.0-2.4 ms, static-pie 1.7 ms, fully static 1.2-1.8 ms, against 0.5-0.7
# ms for a bare C program (the machine was busy; the spread is wide). BRAX_LINK chooses:
#   runtime  the C++ runtime linked in, the C library shared (the default);
#   static   fully static, no dynamic loader at all: the quickest start (about 1.1 times
#            the bare program, against 1.2-1.4 for runtime), with a private copy of the
#            C library that its security fixes never reach, which a distribution's
#            package must not have; for a private build only. Position independent
#            (static-pie), so that its code is still placed at random, where the
#            toolchain links that; otherwise at a fixed place;
#   dynamic  everything shared, the toolchain's default.
# The sanitizer builds and the fuzz builds keep the default link: their run-times are
# shared libraries.
set(BRAX_LINK runtime CACHE STRING "How the programs are linked: runtime, static or dynamic")
set_property(CACHE BRAX_LINK PROPERTY STRINGS static runtime dynamic)

# Each function and object in a section of its own (see the top CMakeLists.txt), so
# that the link drops what no program calls; the relative relocations of a
# position-independent program packed (DT_RELR); and no library named that nothing is
# taken from. LLD, where the compiler can use it, judges that after dropping the unused
# sections: the C++ run-time's number formatting names the C maths library only on a
# path no program takes, and mapping that library is a fifth of a start. Where the
# linker lacks an option, it is left out.
include(CheckCXXSourceCompiles)
# brax_links_with(VAR OPTIONS...): VAR true when a program links with these options
# (and those already chosen); a linker that only warns about one counts as no.
function(brax_links_with var)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${BRAX_LEAN_LINK} ${ARGN} -Wl,--fatal-warnings)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("int main() { return 0; }" ${var})
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()
set(BRAX_LEAN_LINK -Wl,--gc-sections -Wl,--as-needed)
brax_links_with(BRAX_HAS_LLD -fuse-ld=lld)
if(BRAX_HAS_LLD)
  list(PREPEND BRAX_LEAN_LINK -fuse-ld=lld)
endif()
brax_links_with(BRAX_PACKS_RELOCS_${BRAX_HAS_LLD} -Wl,-z,pack-relative-relocs)
if(BRAX_PACKS_RELOCS_${BRAX_HAS_LLD})
  list(APPEND BRAX_LEAN_LINK -Wl,-z,pack-relative-relocs)
endif()
if(BRAX_LINK STREQUAL "static")
  brax_links_with(BRAX_HAS_STATIC_PIE_${BRAX_HAS_LLD} -static-pie)
  set(BRAX_HAS_STATIC_PIE ${BRAX_HAS_STATIC_PIE_${BRAX_HAS_LLD}})
endif()
message(STATUS "The programs link with: ${BRAX_LEAN_LINK}")

function(brax_link_program name)
  if(BRAX_SANITIZE OR BRAX_FUZZ)
    return()
  endif()
  if(BRAX_LINK STREQUAL "static" AND BRAX_HAS_STATIC_PIE)
    target_link_options(${name} PRIVATE -static-pie ${BRAX_LEAN_LINK})
  elseif(BRAX_LINK STREQUAL "static")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    # Unused sections of the C and C++ libraries dropped: a smaller file, fewer pages
    # to fault in at the start.
    target_link_options(${name} PRIVATE -static -no-pie -Wl,--gc-sections)
  elseif(BRAX_LINK STREQUAL "runtime")
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc ${BRAX_LEAN_LINK})
  endif()
endfunction()
