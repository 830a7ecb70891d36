# SPDX-License-Identifier: MIT
# Benchmark: $ARGV[0] items (each twice, in two cases) sorted case-insensitively without duplicates.
my $n = $ARGV[0];
my %seen;
for my $i (0 .. $n - 1) {
    for my $item ("Key" . ($n - $i), "key" . ($n - $i)) { $seen{lc $item} //= $item }
}
my @keys = sort keys %seen;
print scalar(@keys), " ", $seen{$keys[0]}, "\n";
