/*
 * Turns the plugin's parameters into settings for the effect once per block and runs the audio
 * through it. Both processing entries end in runBlock, which gathers the settings from atomics
 * looked up once at construction, lets the effect work on the buffer in place and raises the
 * meters the editor reads. Other threads reach the audio thread through atomics, so reset only
 * leaves a request that a later block serves. prepareToPlay must come first: until the effect is
 * prepared, a block leaves its buffer as it is. Saved state is written and restored through the
 * session's slots.
 */
#include "processor/HalyardProcessor.h"

#include "editor/HalyardEditor.h"
#include "machine/SharedTables.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/ProcessingThread.h"
#include "state/PresetFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using halyard::MachineSettings;
namespace param = halyard::param;

namespace
{
// Choice and whole-number parameters act as their nearest integer (halves away from zero). Read
// twenty times a block, so without a library call where the fraction is exact, below 2^23; the
// result is std::lround's for every float.
int32_t nearestStep (const std::atomic<float>* raw) noexcept
{
    // Loaded once, so that the range test and the rounding see the same number even if the host
    // writes in between.
    const auto value = raw->load (std::memory_order_relaxed);
    // Negated so that NaN, which fails the comparison, also lands here and gives 0, as the
    // infinities do. Finite floats this large have no fraction left to round.
    if (! (std::abs (value) < 8388608.0f))
        return std::isfinite (value) ? static_cast<int32_t> (std::lround (value)) : 0;
    const auto whole = static_cast<int32_t> (value);
    const auto fraction = value - static_cast<float> (whole);
    // The cast cuts towards zero, so the fraction keeps the value's sign: 2.5 gives 2 + 1 = 3,
    // -2.5 gives -2 - 1 = -3, and 2.4 stays 2.
    return whole + (fraction >= 0.5f) - (fraction <= -0.5f);
}

bool isOn (const std::atomic<float>* raw) noexcept { return raw->load (std::memory_order_relaxed) >= 0.5f; }

float valueOf (const std::atomic<float>* raw) noexcept { return raw->load (std::memory_order_relaxed); }

// Keeps the larger of the stored and the new value without a lock. The editor may swap in 0 at any
// moment, so a plain load and store could bring back a peak it has already taken.
void raiseTo (std::atomic<float>& meter, float value) noexcept
{
    auto stored = meter.load();
    // A failed exchange reloads stored, so the next turn compares against what is there now and
    // stops once that is at least as large. A NaN value never enters the loop.
    while (value > stored && ! meter.compare_exchange_weak (stored, value))
    {
    }
}
} // namespace

// The handles are looked up in parameters, so that member has to be built before them; the order
// of declaration in the class ensures it. After this a block only loads atomics and searches for
// no identifier.
HalyardProcessor::HalyardProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Halyard", halyard::createParameterLayout()),
      levers1 (leverHandles ({})),
      levers2 (leverHandles (param::secondMachineSuffix)),
      outputs (parameters.getRawParameterValue (param::outputs)),
      mix (parameters.getRawParameterValue (param::mix)),
      wetonly (parameters.getRawParameterValue (param::wetonly)),
      noise (parameters.getRawParameterValue (param::noise)),
      duck (parameters.getRawParameterValue (param::duck)),
      lowcut (parameters.getRawParameterValue (param::lowcut)),
      highcut (parameters.getRawParameterValue (param::highcut)),
      preplus (parameters.getRawParameterValue (param::preplus)),
      presync (parameters.getRawParameterValue (param::presync)),
      prenote (parameters.getRawParameterValue (param::prenote)),
      width (parameters.getRawParameterValue (param::width)),
      dualOn (parameters.getRawParameterValue (param::dual)),
      routing (parameters.getRawParameterValue (param::routing)),
      balance (parameters.getRawParameterValue (param::balance)),
      bypass (dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (param::bypass)))
{
}

HalyardProcessor::LeverHandles HalyardProcessor::leverHandles (const juce::String& suffix) const
{
    auto raw = [&] (const char* id) { return parameters.getRawParameterValue (id + suffix); };
    // Filled by position: the order here must match the order of the fields in LeverHandles.
    return { raw (param::program), raw (param::time),   raw (param::lf),     raw (param::hf),     raw (param::predelay),
             raw (param::ldelay),  raw (param::rdelay), raw (param::phase),  raw (param::chorus), raw (param::echo) };
}

const juce::String HalyardProcessor::getName() const { return "Velmora"; }

void HalyardProcessor::prepareToPlay (double rate, int)
{
    // The effect starts from the current parameter values. The host's maximum block size is not
    // used.
    effect.prepare (rate, getTotalNumInputChannels(), getTotalNumOutputChannels(), effectSettings (! bypass->get()));
    // Asked only after prepare, which is given the sample rate and channel counts.
    if (effect.latency() != getLatencySamples())
        setLatencySamples (effect.latency());

    announceValuesToLv2Host();
}

void HalyardProcessor::releaseResources() {}

void HalyardProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, ! bypass->get());
}

// A bypassed block still runs through the effect, with active false, just as when the bypass
// parameter is on.
void HalyardProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { runBlock (buffer, false); }

void HalyardProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool active) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    halyard::markProcessingThread();

    // These returns come before the reset request is taken, so an empty or unusable block leaves
    // it pending for the next one.
    if (buffer.getNumSamples() == 0 || ! effect.isPrepared() || buffer.getNumChannels() < effect.outputChannels())
        return;

    // Read before it is exchanged: most blocks find no request, and a plain load costs far less.
    if (resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false))
        effect.reset();

    // Input and output are the same buffer, so the effect has to cope with reading and writing in
    // place.
    const auto meters = effect.process (effectSettings (active), buffer.getArrayOfReadPointers(),
                                        buffer.getArrayOfWritePointers(), buffer.getNumSamples());

    // The host may pass more channels than the effect fills; the surplus would otherwise still
    // hold input or stale samples.
    for (auto channel = effect.outputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    publishMeters (meters);
}

void HalyardProcessor::publishMeters (const halyard::EffectMeters& meters) noexcept
{
    raiseTo (inputLevel, meters.inputLevel);
    raiseTo (outputPeak, meters.outputPeak);
    if (meters.clips != 0)
        clipCount.fetch_add (meters.clips);
}

halyard::EffectSettings HalyardProcessor::effectSettings (bool active) const noexcept
{
    // Built first because the second machine starts from a copy of these settings.
    const auto settings1 = machine1Settings (active);
    return { settings1, machine2Settings (settings1), chainSettings(), dualControls() };
}

MachineSettings HalyardProcessor::machine1Settings (bool active) const noexcept
{
    MachineSettings s;
    s.program = nearestStep (levers1.program);
    s.time = nearestStep (levers1.time);
    s.lf = nearestStep (levers1.lf);
    s.hf = nearestStep (levers1.hf);
    s.predelay = nearestStep (levers1.predelay);
    s.ldelay = nearestStep (levers1.ldelay);
    s.rdelay = nearestStep (levers1.rdelay);
    s.phase = nearestStep (levers1.phase);
    s.chorus = nearestStep (levers1.chorus);
    s.echo = nearestStep (levers1.echo);
    s.outputs = nearestStep (outputs);
    s.noise = isOn (noise) ? 1 : 0;
    s.mix = valueOf (mix);
    s.wetonly = isOn (wetonly);
    s.active = active;
    return s;
}

MachineSettings HalyardProcessor::machine2Settings (const MachineSettings& settings1) const noexcept
{
    // The copy carries over what both machines share: outputs, noise, mix, wetonly and active.
    // Only the ten levers are then replaced, so a new shared setting needs adding in
    // machine1Settings alone.
    auto s = settings1;
    s.program = nearestStep (levers2.program);
    s.time = nearestStep (levers2.time);
    s.lf = nearestStep (levers2.lf);
    s.hf = nearestStep (levers2.hf);
    s.predelay = nearestStep (levers2.predelay);
    s.ldelay = nearestStep (levers2.ldelay);
    s.rdelay = nearestStep (levers2.rdelay);
    s.phase = nearestStep (levers2.phase);
    s.chorus = nearestStep (levers2.chorus);
    s.echo = nearestStep (levers2.echo);
    return s;
}

// The host's tempo if it lies from 20 to 999 BPM, otherwise 120. The range test also keeps zero
// and NaN out of the division in chainSettings.
double HalyardProcessor::hostTempo() const noexcept
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm(); bpm && *bpm >= 20.0 && *bpm <= 999.0)
                return *bpm;
    return 120.0;
}

halyard::ChainSettings HalyardProcessor::chainSettings() const noexcept
{
    halyard::ChainSettings s;
    s.duck = valueOf (duck);
    s.lowCut = valueOf (lowcut);
    s.highCut = valueOf (highcut);
    s.width = valueOf (width);

    if (isOn (presync))
    {
        // Clamped because the value indexes noteBeats directly.
        const auto note = static_cast<size_t> (std::clamp (nearestStep (prenote), 0, 9));
        // Beats times seconds per beat: a note of one beat at 120 BPM gives 1 * 60 / 120 = 0.5 s.
        s.preDelaySeconds = halyard::noteBeats[note] * 60.0 / hostTempo();
    }
    else
    {
        // The parameter is in milliseconds, so 250 becomes 0.25 s.
        s.preDelaySeconds = valueOf (preplus) / 1000.0;
    }
    return s;
}

halyard::DualStage::Controls HalyardProcessor::dualControls() const noexcept
{
    // Filled by position, with balance between the two switches; the parameters themselves are
    // listed in another order.
    return { isOn (dualOn), valueOf (balance), isOn (routing) };
}

double HalyardProcessor::getTailLengthSeconds() const { return 40.0; }

bool HalyardProcessor::acceptsMidi() const { return false; }

bool HalyardProcessor::producesMidi() const { return false; }

// Does not touch the effect, which the audio thread may be using. Several calls before the next
// block lead to a single reset.
void HalyardProcessor::reset() { resetRequested.exchange (true); }

// Hosts that use this parameter for their own bypass control change the same value that
// processBlock reads.
juce::AudioProcessorParameter* HalyardProcessor::getBypassParameter() const { return bypass; }

juce::AudioProcessorEditor* HalyardProcessor::createEditor() { return new HalyardEditor (*this); }

bool HalyardProcessor::hasEditor() const { return true; }

// The one unnamed program is not published as a list: the framework's VST3 wrapper would offer
// hosts a program list as soon as a program is reported, and a list whose only entry has no
// name is invalid.
int HalyardProcessor::getNumPrograms() { return 0; }

int HalyardProcessor::getCurrentProgram() { return 0; }

void HalyardProcessor::setCurrentProgram (int) {}

const juce::String HalyardProcessor::getProgramName (int) { return {}; }

void HalyardProcessor::changeProgramName (int, const juce::String&) {}

void HalyardProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // The live parameters are one slot; the session supplies the tree for the other, so both end
    // up in the block.
    const auto state = parameters.copyState();
    halyard::writeStateBlock (state, session.makeOtherSlotTree(), destination);
}

void HalyardProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block is tried as a host preset first and as a saved state second. Data that neither
    // reader accepts ends the call without any announcement.
    if (const auto preset = halyard::readHostPresetBlock (data, sizeInBytes))
        session.loadHostPreset (*preset);
    else if (const auto slots = halyard::restoreStateBlock (data, sizeInBytes, parameters, session.getSlotParameters()))
        session.restoreSlots (*slots);
    else
        return;

    announceValuesToLv2Host();
}

// An LV2 host knows a parameter's value only from the wrapper's report of a change, which the
// wrapper sends on its next run; a fresh or restored instance reports every value.
void HalyardProcessor::announceValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

// Accepts mono to mono, stereo to stereo and mono to stereo. Stereo to mono and a disabled input
// are refused.
bool HalyardProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    return (input == mono && output == mono) || (input == stereo && output == stereo) || (input == mono && output == stereo);
}

// The namespace has to be spelled out: the bare name would find this member and call itself
// without end. The same goes for findUserPresets below.
juce::File HalyardProcessor::getPresetsFolder() { return halyard::getPresetsFolder(); }

juce::Array<juce::File> HalyardProcessor::findUserPresets() { return halyard::findUserPresets(); }

// The framework's entry point for creating an instance; the caller takes ownership.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new HalyardProcessor(); }
