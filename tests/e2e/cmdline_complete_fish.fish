# Prints, one per line, the words that fish's completion engine offers for a command line typed up to its end
# (descriptions dropped).
# Usage: fish --no-config cmdline_complete_fish.fish SCRIPT LINE
source $argv[1]; or exit 3
for candidate in (complete -C $argv[2])
    string split -f1 \t -- $candidate
end
exit 0
