#include "PluginProcessor.h"

MarrowtideAudioProcessor::MarrowtideAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr)
{
    engine = std::make_unique<ShiftEngine> (this);

    for (const auto& info : parameterTable)
        parameters.createAndAddParameter (makeParameter (info.id,
                                                         info.name,
                                                         info.isRangeIndex ? rangeIndexRange : unitRange,
                                                         info.defaultValue));

    parameters.state = juce::ValueTree ("Marrowtide_0");

    parameters.addParameterListener ("toggleSize", this);
    parameters.addParameterListener ("mainRange", this);
    parameters.addParameterListener ("timbRange", this);

    mainWheelValue = parameters.getRawParameterValue ("mainWheelPar");
    timbWheelValue = parameters.getRawParameterValue ("timbWheelPar");
    mixerValue = parameters.getRawParameterValue ("mixerPar");
    toggleSizeValue = parameters.getRawParameterValue ("toggleSize");
    mainWheelParameter = parameters.getParameter ("mainWheelPar");

    selfReference = this;
}

MarrowtideAudioProcessor::~MarrowtideAudioProcessor() = default;

const juce::String MarrowtideAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

void MarrowtideAudioProcessor::prepareToPlay (double sampleRate, int /*maximumExpectedSamplesPerBlock*/)
{
    // 44100 / rate as the float that the coefficients were tuned with.
    const double rateScale = (double) (float) (44100.0 / sampleRate);
    wheels[0].rateScale = rateScale;
    wheels[1].rateScale = rateScale;

    engine->sampleRate = (float) sampleRate;
    updateWheelsFromParameters();
    rampSampleRate = (float) sampleRate;

    engine->prepare();
    engine->reset();
    setLatencySamples (engine->fftSize);

    for (auto& key : keyDown)
        key = false;

    wheels[0].jumpToTarget();
    wheels[1].jumpToTarget();

    for (auto& slot : noteSlots)
        slot.active = false;
    noteSlots[0].semitones = 0.0f;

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
