# ruk_desktop_exec(OUT PROGRAM): PROGRAM, a full path, as the program of a desktop entry's
# Exec key. A plain path stays unquoted: Debian 12's xdg-open, where it detects no desktop
# environment (openbox, i3, sway), looks the first word of Exec up with `which`, quotes and
# all, and splits the rest at blanks without reading quotes, so a quoted program never
# starts there. A path with a character that freedesktop.org's desktop entry format reserves
# (a blank, a quote, $…) is quoted and escaped by that format's rules: GLib, KDE and the desktop
# environments' openers run it; that xdg-open path cannot run such a path in any form. A
# literal % is doubled either way, although GLib (2.74) then looks for the program with the
# %% still in its name and refuses the entry: no form of such a path starts under GLib, so
# the install says so.
function(ruk_desktop_exec out program)
  if(program MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a line break: ${program}")
  endif()
  if(program MATCHES "%")
    message(WARNING "The path ${program} holds a %: GLib's launchers (GNOME, gio, GTK apps) "
                    "cannot start it from the desktop entry, so ramong:// links will not reach it "
                    "there. Install to a prefix without a %.")
  elseif(program MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    message(WARNING "The path ${program} needs quoting in the desktop entry: xdg-open without a "
                    "desktop environment (openbox, i3, sway) cannot start it, so ramong:// links "
                    "opened there will not reach it. A prefix without blanks or quotes avoids this.")
  endif()
  set(exec "${program}")
  if(program MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    # Inside double quotes these four take a backslash.
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "%" "%%" exec "${exec}")
  # The escapes of every string value apply on top: each backslash is written twice.
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\t" "\\t" exec "${exec}")
  set(${out} "${exec}" PARENT_SCOPE)
endfunction()
