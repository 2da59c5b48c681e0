/*
 * Builds the processor status model around a callback that fetches the record from the
 * application's engine.
 */
#include "management_app_local/UnitModelFactory.h"

#include "main/ManagementApp.h"
#include "property_models/ProcessorStatusRecordModel.h"

ProcessorStatusPropertyModel *UnitModelFactory::createProcessorStatusPropertyModel(
    PlatformConfiguration &configuration, const std::shared_ptr<SharedClientInfo> &, ProcessorStatusVariant variant)
{
    // Each call looks the application up anew and gives null while there is none.
    auto record = []() -> ProcessorStatus * {
        ManagementApp *app = ManagementApp::instance();
        return app ? app->engine().processorStatus() : nullptr;
    };
    return new ProcessorStatusRecordModel(record, variant, &configuration);
}
