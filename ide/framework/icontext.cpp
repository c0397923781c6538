/*
 * Hands the stored help id to the callback before returning.
 */
#include "framework/icontext.h"

namespace Core {

void IContext::contextHelpId(const HelpIdCallback& callback) const {
    callback(m_contextHelpId);
}

} // namespace Core
