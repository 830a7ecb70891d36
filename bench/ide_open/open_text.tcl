# SPDX-License-Identifier: MIT
# Opens a file in a Tk text widget and prints the milliseconds it took, shown: the peer
# of ide_open_bench. Run as: wish open_text.tcl FILE
set path [lindex $argv 0]
text .t -wrap none -undo 1
pack .t -fill both -expand 1
wm geometry . 800x600
update
set start [clock microseconds]
set f [open $path r]
fconfigure $f -encoding utf-8
.t insert end [read $f]
close $f
.t edit reset
.t edit modified 0
update
set elapsed [expr {([clock microseconds] - $start) / 1000.0}]
puts [format "%.3f" $elapsed]
exit 0
