#include "widgets/settings/ProcessorFirmwareDelegate.h"

#include <utility>

namespace {

ProcessorFirmwareDelegate::Provider &applicationFirmwareProvider()
{
    static ProcessorFirmwareDelegate::Provider provider;
    return provider;
}

} // namespace

void ProcessorFirmwareDelegate::setApplicationProvider(Provider provider)
{
    applicationFirmwareProvider() = std::move(provider);
}

ProcessorFirmwareDelegate *ProcessorFirmwareDelegate::ofApplication()
{
    const Provider &provider = applicationFirmwareProvider();
    return provider ? provider() : nullptr;
}
