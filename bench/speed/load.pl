# SPDX-License-Identifier: MIT
# Benchmark: the lines of a file ($ARGV[0]) read into an array.
open(my $f, '<:encoding(UTF-8)', $ARGV[0]) or die;
my @lines = <$f>;
chomp @lines;
print scalar(@lines), "\n";
