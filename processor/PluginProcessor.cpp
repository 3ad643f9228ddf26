#include "PluginProcessor.h"
#include "RateBands.h"

MarrowtideAudioProcessor::MarrowtideAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr)
{
    engine = std::make_unique<ShiftEngine> (noteSlots);

    for (const auto& info : parameterTable)
        parameters.createAndAddParameter (makeParameter (info.id,
                                                         info.name,
                                                         info.isRangeIndex ? rangeIndexRange : unitRange,
                                                         info.defaultValue));

    parameters.state = juce::ValueTree ("Marrowtide_0");

    namespace ID = ParameterIDs;
    parameters.addParameterListener (ID::toggleSize, this);
    parameters.addParameterListener (ID::mainRange, this);
    parameters.addParameterListener (ID::timbRange, this);

    mainWheelValue = parameters.getRawParameterValue (ID::mainWheelPar);
    timbWheelValue = parameters.getRawParameterValue (ID::timbWheelPar);
    mixerValue = parameters.getRawParameterValue (ID::mixerPar);
    toggleSizeValue = parameters.getRawParameterValue (ID::toggleSize);
    mainWheelParameter = parameters.getParameter (ID::mainWheelPar);
    toggleSizeParameter = parameters.getParameter (ID::toggleSize);
    midiOptions.follow (parameters.getRawParameterValue (ID::midiOptions));
    mainSnapValue = parameters.getRawParameterValue (ID::mainSnap);

    for (int w = 0; w < 2; ++w)
    {
        const auto& ids = wheelParameterIDs[w];
        auto& wheel = wheelParameters[w];
        wheel.wheel = parameters.getParameter (ids.wheel);
        wheel.range = parameters.getParameter (ids.range);
        wheel.wheelValue = parameters.getRawParameterValue (ids.wheel);
        wheel.rangeValue = parameters.getRawParameterValue (ids.range);
        wheel.inertia.follow (parameters.getRawParameterValue (ids.inertia));
        wheel.gravity.follow (parameters.getRawParameterValue (ids.gravity));
        wheel.smooth.follow (parameters.getRawParameterValue (ids.smooth));
    }

    // The latency up to 48 kHz from the start: a host that prepares at such a
    // rate then hears of no change. A change is announced to the host through
    // a restart request, which on Linux leaves from the module's own message
    // thread, not the host's, while no editor is open.
    setLatencySamples (RateBands::fftSizeForRate (44100.0f));

    selfReference = this;
}

MarrowtideAudioProcessor::~MarrowtideAudioProcessor() = default;

const juce::String MarrowtideAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

namespace
{
    /** The rate the processor runs at for what a host says. No host runs below
        8 kHz or above 768 kHz; outside that the wheels' per-sample smoothing
        would overshoot (below about 220 Hz) and the voices' frequency scaling
        would leave its design range, so rates beyond are taken as the nearest
        end. A rate that is not a positive number at all is taken as 44.1 kHz,
        the rate the wheels were tuned at. */
    double usableSampleRate (double hostRate) noexcept
    {
        if (! std::isfinite (hostRate) || hostRate <= 0.0)
            return 44100.0;

        return juce::jlimit (8000.0, 768000.0, hostRate);
    }
}

void MarrowtideAudioProcessor::prepareToPlay (double hostSampleRate, int /*maximumExpectedSamplesPerBlock*/)
{
    const double sampleRate = usableSampleRate (hostSampleRate);

    // 44100 / rate as the float that the coefficients were tuned with.
    const double rateScale = (double) (float) (44100.0 / sampleRate);
    wheels[0].rateScale = rateScale;
    wheels[1].rateScale = rateScale;

    engine->sampleRate = (float) sampleRate;
    // No block runs now: the wheels are set here, and moves asked before are
    // covered by this reload from the parameters.
    wheelRequests[0].discard();
    wheelRequests[1].discard();
    updateWheelsFromParameters();
    rampSampleRate = (float) sampleRate;

    engine->prepare();
    engine->reset();
    setLatencySamples (engine->fftSize);

    for (auto& key : keyDown)
        key = false;

    wheels[0].jumpToTarget();
    wheels[1].jumpToTarget();

    noteSlots.freeAll();

    dryAmount = 0.0f;
}

void MarrowtideAudioProcessor::releaseResources()
{
    // The voices stay allocated until the next prepareToPlay or the destructor.
}

double MarrowtideAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MarrowtideAudioProcessor::acceptsMidi() const { return true; }
bool MarrowtideAudioProcessor::producesMidi() const { return false; }
bool MarrowtideAudioProcessor::isMidiEffect() const { return false; }

bool MarrowtideAudioProcessor::hasEditor() const { return true; }

bool MarrowtideAudioProcessor::takeKeyboardChanged() noexcept
{
    if (! keyboardChanged)
        return false;

    keyboardChanged = false;
    return true;
}

bool MarrowtideAudioProcessor::takeSizeChanged() noexcept
{
    if (! sizeChanged)
        return false;

    sizeChanged = false;
    return true;
}

int MarrowtideAudioProcessor::getNumPrograms() { return 1; }
int MarrowtideAudioProcessor::getCurrentProgram() { return 0; }
void MarrowtideAudioProcessor::setCurrentProgram (int) {}
const juce::String MarrowtideAudioProcessor::getProgramName (int) { return {}; }
void MarrowtideAudioProcessor::changeProgramName (int, const juce::String&) {}

bool MarrowtideAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}
