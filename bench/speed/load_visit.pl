# SPDX-License-Identifier: MIT
# Benchmark: read the lines of a file ($ARGV[0]) one by one.
open(my $f, '<:encoding(UTF-8)', $ARGV[0]) or die;
my $count = 0;
$count++ while <$f>;
print "$count\n";
