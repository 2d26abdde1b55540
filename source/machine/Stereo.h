/*
 * Pairs a left and a right sample, both zero by default.
 */
#pragma once

namespace halyard
{
template <typename Sample>
struct Stereo
{
    Sample left {};
    Sample right {};
};

using StereoSample = Stereo<float>;
} // namespace halyard
