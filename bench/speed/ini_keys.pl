# SPDX-License-Identifier: MIT
# Benchmark: set $ARGV[1] keys one by one in a hash saved as an INI file to $ARGV[0], then
# read the file back and look each key up.
use strict;
use warnings;
my ($path, $count) = @ARGV;
my (%doc, @order);
for my $n (0 .. $count - 1) {
    my $k = "key$n";
    push @order, $k unless exists $doc{$k};
    $doc{$k} = "value$n";
}
open(my $out, '>', $path) or die;
print $out "[Bench]\n";
print $out "$_=$doc{$_}\n" for @order;
close $out;
my %back;
open(my $in, '<', $path) or die;
while (my $line = <$in>) {
    chomp $line;
    $back{$1} = $2 if $line =~ /^([^=]+)=(.*)$/;
}
close $in;
my $c = 0;
for my $n (0 .. $count - 1) { $c++ if ($back{"key$n"} // '') eq "value$n" }
print "$c\n";
