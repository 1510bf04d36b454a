#pragma once
// Medals: the progress that earns them and their award, kept in the saved game's flags and,
// for good, in the settings file.

// Medals for progress: when exits are checked and when the ending opens.
void check_medals();
// Medal n (0-29): kept in the saved game's flags and, for good, in the settings file.
void award_medal(int n);
