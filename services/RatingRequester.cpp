/*
 * Holds the empty request for desktops without a rating prompt.
 */
#include "services/RatingRequester.h"

namespace ravozozerir {

void NoRatingRequester::requestReview()
{
}

} // namespace ravozozerir
