# SPDX-License-Identifier: MIT
# Benchmark: $ARGV[0] rounds of ten appends of one character to a string.
my $a = "";
for (my $n = 0; $n < $ARGV[0]; $n++) {
    $a .= "x"; $a .= "x"; $a .= "x"; $a .= "x"; $a .= "x";
    $a .= "x"; $a .= "x"; $a .= "x"; $a .= "x"; $a .= "x";
}
print length($a), "\n";
