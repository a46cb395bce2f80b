// Rack descriptions of every kind the matching reads (fixed and adjustable
// angles, posts, row lengths, cakes, a rack type in the text), shared by the
// rack matching test and its bench so that both walk the same mix.
#pragma once

inline constexpr const char16_t* kRackMatchingDescriptions[] = {
    u"rack",
    u"rack -30 0 30",
    u"single_shot adjustable_row_angle (2) (2) (2)",
    u"single_shot -30 (4) 0 (4) 30 (4)",
    u"single_shot adjustable_posts_of_four",
    u"single_shot pitchable_posts",
    u"single_shot adjustable_tube_angle",
    u"cake adjustable_tube_angle (4) (4)",
    u"rack row_mm300 (6) (6)",
    u"single_shot fixed_angle rack 0 0 0",
};
