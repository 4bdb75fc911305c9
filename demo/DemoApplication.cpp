#include "demo/DemoApplication.h"

#include "plugin/ProductInfo.h"

namespace ambydemo
{
const juce::String DemoApplication::getApplicationVersion()
{
    return ProductInfo::version();
}

void DemoApplication::initialise (const juce::String&)
{
    window = std::make_unique<DemoWindow>();
    window->onClose = [] { quit(); };
}

void DemoApplication::shutdown()
{
    window.reset();
}
} // namespace ambydemo
