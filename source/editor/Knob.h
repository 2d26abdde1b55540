#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace hyui
{
// The editor's rotary control: a label, a ring of ticks with a value arc, the knob face and
// the value text. The face is either a cap picture rotated over a shadow picture, or a
// knurled knob drawn in vectors. Both faces are rescaled or rendered once per size and
// display scale and kept in caches.
class Knob : public juce::Slider
{
public:
    Knob();

    struct CapPicture
    {
        juce::Image image;
        float rotationOffset = 0.0f;    // radians
        float referenceDiameter = 1.0f; // picture pixels
        juce::Point<float> pivot;       // picture pixels
    };

    struct ShadowPicture
    {
        juce::Image image;
        float referenceSize = 1.0f;
        juce::Point<float> centre;
    };

    struct Geometry
    {
        juce::Rectangle<float> labelArea;
        juce::Rectangle<float> valueArea;
        juce::Point<float> centre;
        float diameter = 0.0f;
        float radius = 0.0f; // the outer end of the tick marks
    };

    juce::String label;
    juce::String fixedText; // shown instead of the value while inactive
    std::function<juce::String (double)> valueToText;
    juce::Colour colour;
    float scale = 1.0f;
    float arcOrigin = 0.0f; // proportion of the travel the value arc starts from
    int stepCount = 0;      // number of values of a stepped parameter, 0 when continuous
    float gapAbove = 6.0f;
    float gapBelow = 6.0f;
    bool inactive = false;
    CapPicture cap;
    ShadowPicture shadowPicture;

    Geometry geometry() const;
    int tickCount() const;

    // How often a face or shadow image has been made since construction.
    int cacheBuilds() const { return builds; }

    void paint (juce::Graphics& g) override;

private:
    struct CachedImage
    {
        juce::Image image;
        double key = -1.0;
    };

    float alphaFactor() const;
    float faceOpacity() const;
    float valueAngle();
    juce::String valueText();

    void paintLabel (juce::Graphics& g, const Geometry& geo) const;
    void paintTicks (juce::Graphics& g, const Geometry& geo) const;
    void paintArcs (juce::Graphics& g, const Geometry& geo);
    void paintPictureFace (juce::Graphics& g, const Geometry& geo);
    void paintShadowPicture (juce::Graphics& g, juce::Point<float> centre, float capSize, float pixelScale);
    void paintCapPicture (juce::Graphics& g, juce::Point<float> centre, float capSize, float pixelScale);
    void paintVectorFace (juce::Graphics& g, const Geometry& geo);
    void paintPointer (juce::Graphics& g, const Geometry& geo);
    void paintValue (juce::Graphics& g, const Geometry& geo);

    const juce::Image& rescaledPicture (CachedImage& cache, const juce::Image& picture, float factor, float pixelScale);
    const juce::Image& vectorFace (float faceRadius, float pixelScale);

    CachedImage faceCache;
    CachedImage capCache;
    CachedImage shadowCache;
    int builds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace hyui
